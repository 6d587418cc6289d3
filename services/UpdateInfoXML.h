#pragma once

// The update description ("update.xml") and the component list
// ("components.xml") as element trees read with QXmlStreamReader.
//
// Both come from the network: a document that is not well-formed XML, has
// no root element or nests deeper than MaxXmlDepth is refused with
// EUpdateError, and every later walk over the tree is bounded by that depth.

#include "platform/Streams.h"
#include "platform/ZELException.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zel {

// A refused description, file entry or update step; the message is
// localized.
class EUpdateError : public EZELException {
public:
    using EZELException::EZELException;
};

constexpr int MaxXmlDepth = 128;

// One element: name, attributes in document order, children in order.
class TXmlNode {
public:
    QString Name;
    QList<QPair<QString, QString>> Attributes;
    TXmlNode* Parent = nullptr;
    std::vector<std::unique_ptr<TXmlNode>> Children;

    // The attribute's value; empty when it is missing.
    QString AttributeByName(const QString& AName) const;
    // The first element, depth first starting at this one, that matches.
    const TXmlNode* Find(const std::function<bool(const TXmlNode&)>& AMatch) const;
};

// Parses a whole document; raises EUpdateError (AInvalidKey's text) when
// it cannot be read.
std::unique_ptr<TXmlNode> ParseXmlTree(const QByteArray& AData, const QString& AInvalidKey);

// The parsed description and the sections of one product in it.
class TUpdateInfoXML {
public:
    // The product whose "update" element is searched for.
    const QString& ProductName() const { return FProductName; }
    void SetProductName(const QString& AValue) { FProductName = AValue; }

    // Replaces the document by the stream's content (from its start) and
    // finds the sections; on EUpdateError the document is empty and every
    // section none.
    void LoadFromStream(TStream& AStream);
    void LoadFromBytes(const QByteArray& AData);
    void Clear();

    const QByteArray& Data() const { return FData; }
    const TXmlNode* Root() const { return FRoot.get(); }
    // The first "update" element with this product's name, the "files"
    // folder at or below it, the "updater" at or below that; or none.
    const TXmlNode* UpdateSection() const { return FUpdateSection; }
    const TXmlNode* FilesSection() const { return FFilesSection; }
    const TXmlNode* UpdaterSection() const { return FUpdaterSection; }

private:
    QString FProductName;
    QByteArray FData;
    std::unique_ptr<TXmlNode> FRoot;
    const TXmlNode* FFilesSection = nullptr;
    const TXmlNode* FUpdateSection = nullptr;
    const TXmlNode* FUpdaterSection = nullptr;
};

// The "name" attributes of the children of the first "component" element
// (depth first) named AComponent, with backslashes turned into "/";
// empty when there is none. Raises EUpdateError for a document that cannot
// be read.
QStringList ReadComponentFiles(const QByteArray& AData, const QString& AComponent);

}  // namespace zel
