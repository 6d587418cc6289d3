/*
 * Builds an owned element tree from description or component-list bytes in one pull-parser pass,
 * then searches it depth first through TXmlNode::Find. LoadFromBytes clears the old state, parses,
 * keeps the bytes and narrows the search step by step: the product's update element, the files
 * folder inside it, the updater inside that. Each later section stays none once an earlier one is
 * missing. ReadComponentFiles parses its own document and only reads from it.
 */
#include "services/UpdateInfoXML.h"

#include "platform/Texts.h"

#include <QXmlStreamReader>

namespace zel {

// A linear scan in document order that returns the first attribute whose qualified name matches.
QString TXmlNode::AttributeByName(const QString& AName) const {
    for (const auto& attribute : Attributes)
        if (attribute.first == AName)
            return attribute.second;
    return QString();
}

// Pre-order: the node itself is tested before its children, and the children in order, so the
// earliest match in document order wins. The recursion is as deep as the nesting, which
// ParseXmlTree caps at MaxXmlDepth.
const TXmlNode* TXmlNode::Find(const std::function<bool(const TXmlNode&)>& AMatch) const {
    if (AMatch(*this))
        return this;
    for (const auto& child : Children)
        if (const TXmlNode* found = child->Find(AMatch))
            return found;
    return nullptr;
}

std::unique_ptr<TXmlNode> ParseXmlTree(const QByteArray& AData, const QString& AInvalidKey) {
    QXmlStreamReader reader(AData);
    std::unique_ptr<TXmlNode> root;
    TXmlNode* current = nullptr;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Counted before the node is made, so with MaxXmlDepth 128 the 129th nested start
            // element throws, and the partial tree is freed with root.
            if (++depth > MaxXmlDepth)
                throw EUpdateError(LocalizedText(AInvalidKey));
            auto node = std::make_unique<TXmlNode>();
            node->Name = reader.name().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                node->Attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            TXmlNode* raw = node.get();
            // Each child is owned by its parent's vector and the first element becomes root; raw
            // keeps the node's address after the move.
            if (current) {
                node->Parent = current;
                current->Children.push_back(std::move(node));
            } else {
                root = std::move(node);
            }
            current = raw;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            // Closing the root leaves current null; the guard keeps a stray end tag from
            // dereferencing null.
            current = current ? current->Parent : nullptr;
        }
    }
    // A reader error discards even a partly built tree, and a document without any element also
    // throws.
    if (reader.hasError() || !root)
        throw EUpdateError(LocalizedText(AInvalidKey));
    return root;
}

void TUpdateInfoXML::Clear() {
    FFilesSection = nullptr;
    FUpdateSection = nullptr;
    FUpdaterSection = nullptr;
    FRoot.reset();
    FData.clear();
}

void TUpdateInfoXML::LoadFromStream(TStream& AStream) {
    AStream.SetPosition(0);
    QByteArray data;
    data.resize(AStream.Size());
    AStream.ReadBuffer(data.data(), data.size());
    LoadFromBytes(data);
}

void TUpdateInfoXML::LoadFromBytes(const QByteArray& AData) {
    // Cleared first, so when ParseXmlTree throws, the object stays empty with every section none;
    // FData is set only after a successful parse.
    Clear();
    FRoot = ParseXmlTree(AData, QStringLiteral("UPDATE_INFO_INVALID"));
    FData = AData;
    // Compares against FProductName as it is at load time, so the product name must be set before
    // loading.
    FUpdateSection = FRoot->Find([this](const TXmlNode& ANode) {
        return ANode.Name == QLatin1String("update") && ANode.AttributeByName(QStringLiteral("productname")) == FProductName;
    });
    if (!FUpdateSection)
        return;
    FFilesSection = FUpdateSection->Find([](const TXmlNode& ANode) {
        return ANode.Name == QLatin1String("folder") && ANode.AttributeByName(QStringLiteral("name")) == QLatin1String("files");
    });
    if (!FFilesSection)
        return;
    FUpdaterSection = FFilesSection->Find([](const TXmlNode& ANode) { return ANode.Name == QLatin1String("updater"); });
}

QStringList ReadComponentFiles(const QByteArray& AData, const QString& AComponent) {
    const std::unique_ptr<TXmlNode> root = ParseXmlTree(AData, QStringLiteral("UPDATE_COMPONENTS_INVALID"));
    const TXmlNode* component = root->Find([&AComponent](const TXmlNode& ANode) {
        return ANode.Name == QLatin1String("component") && ANode.AttributeByName(QStringLiteral("name")) == AComponent;
    });
    QStringList result;
    if (!component)
        return result;
    // Takes only direct children, whatever their element name; a child without a name attribute
    // adds an empty string.
    for (const auto& child : component->Children) {
        QString name = child->AttributeByName(QStringLiteral("name"));
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        result << name;
    }
    return result;
}

}  // namespace zel
