#pragma once

// Sections: named topics of an exam file. Questions refer to a section by id;
// -1 means no section. The designer shows the list with a question count per
// section through a TSectionListView it installs.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "model/ZELVersionStreams.h"
#include "platform/Streams.h"

namespace zel {

class TZELSection;
class TZELSectionCollection;

// The designer's section list: one row per section (caption = title, one
// column with the question count, picture 51).
class TSectionListView {
public:
    virtual ~TSectionListView() = default;
    virtual void AddRow(TZELSection* ASection) = 0;
    virtual void RemoveRow(TZELSection* ASection) = 0;
    virtual void SetRowCaption(TZELSection* ASection, const QString& ACaption) = 0;
    virtual void SetRowCount(TZELSection* ASection, const QString& ACountText) = 0;
};

constexpr int SectionRowImageIndex = 51;
constexpr int NoSectionID = -1;

class TZELSection {
public:
    TZELSection() = default;
    ~TZELSection();
    TZELSection(const TZELSection&) = delete;
    TZELSection& operator=(const TZELSection&) = delete;

    int SectionID = 0;
    QString SectionTitle;
    int QuestionCount = 0;  // not stored
    int Index = 0;
    // Kept for the player's exam start and session.
    int QuestionPerSection = 0;
    int SectionScore = 0;

    TSectionListView* ListViewLink() const { return FListViewLink; }
    // Adds the section's row (nothing without a list view).
    void CreateListItem(TSectionListView* AListView);
    // Writes the decimal count into the row.
    void UpdateCountString();

private:
    TSectionListView* FListViewLink = nullptr;
};

class TZELSectionCollection {
public:
    using TContentChanged = std::function<void(TZELSectionCollection* ASender)>;
    using TSectionReplace = std::function<void(TZELSectionCollection* ASender, int APrevSection, int ANewSectionID)>;
    using TSectionSwap = std::function<void(TZELSectionCollection* ASender, int ASectionID1, int ASectionID2)>;

    int Count() const { return static_cast<int>(FSections.size()); }

    TSectionListView* SectionListViewLink = nullptr;
    TContentChanged OnContentChangedLink;
    TSectionReplace OnSectionReplaceLink;
    TSectionSwap OnSectionSwapLink;

    TZELSection* AddNewSection(const QString& ASectionTitle);
    void RenameSection(int ASectionIndex, const QString& ANewName);
    void DeleteSection(TZELSection* ASection);
    void SwapSection(TZELSection* ASection1, TZELSection* ASection2);
    TZELSection* GetSection(int AIndex) const;
    TZELSection* GetSectionByID(int AID) const;
    int GetSectionIndex(int AID) const;
    int GetSectionID(const QString& ATitle) const;
    bool IsPresentSectionWithName(const QString& ATitle) const { return GetSectionID(ATitle) != NoSectionID; }
    QString GetSectionTitle(int AID) const;
    void FillSectionList(QStringList& AStrings) const;
    void CountSectionForLoadedQuestion(int AID);
    void ProcessSectionChange(int APrevID, int ANewID);
    void ProcessQuestionDelete(int AID);
    void UpdateQuestionStatisticsInSectionList();
    void Clear();
    // Trades sections (not links) with AOther.
    void SwapSections(TZELSectionCollection& AOther) noexcept { FSections.swap(AOther.FSections); }
    // Moves AFrom's sections to the end of this list, as if read here: they
    // take their index and a row in this list's view. AFrom is left empty.
    void AppendSectionsFrom(TZELSectionCollection& AFrom);

    // Stream forms: int32 count, then per section int32 id and the title as
    // a string of the generation. Readers append; they do not clear.
    void ReadFromStream(TStream& ASource);
    void ReadFromStreamZEL30Format(TStream& ASource);
    void ReadFromStreamZEL40Format(TStream& ASource, int AFormatVersion);
    void WriteToStream(TStream& ADest) const;
    void WriteToStreamZEL30Format(TStream& ADest) const;
    // Always the AES form of versions 61 to 63.
    void WriteToStreamZEL40Format(TStream& ADest) const;
    static void PassDataReading(TStream& ASource);
    static void PassDataReadingZEL30Format(TStream& ASource);
    static void PassDataReadingZEL40Format(TStream& ASource);
    // The form the file version stores.
    void ReadFromStreamOfVersion(TStream& ASource, int AVersion);
    static void PassDataReadingOfVersion(TStream& ASource, int AVersion);
    // The form of a file's own codec.
    void Read(TStream& ASource, const TZELCodec& ACodec);
    static void Pass(TStream& ASource, const TZELCodec& ACodec);

private:
    void Append(std::unique_ptr<TZELSection> ASection);
    void Write(TStream& ADest, const TZELCodec& ACodec) const;
    int LowestFreeSectionID() const;
    void Renumber();
    void FireContentChanged();

    std::vector<std::unique_ptr<TZELSection>> FSections;
};

}  // namespace zel
