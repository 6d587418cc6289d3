#pragma once

// The player's Options dialog (tabs General, Administrative, Password and
// Proxy Settings) and the Custom Color Scheme dialog behind its colour
// scheme list.

#include "player/PlayerDialogs.h"
#include "services/ProxySettings.h"

#include <QColor>
#include <QFont>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace zel {
class TFlatTabControl;
class TManagerOptions;
class TSQLiteDatabase;
}  // namespace zel

namespace zel::player {

class TSettingsForm : public TPlayerDialog {
    Q_OBJECT
public:
    TSettingsForm(QWidget* AOwner, TSQLiteDatabase* ADatabase);

    void LoadManagerOptions(const TManagerOptions& AOptions);
    void SaveManagerOptions(TManagerOptions& AOptions) const;
    // The proxy tab into the shared settings row.
    void SaveProxySettings();
    // The proxy settings as the controls show them, not stored.
    TProxySettings ChosenProxySettings();
    bool LanguageIsChange() const;
    // The user agreed to restart after choosing another language.
    bool RestartApplication() const { return FRestartApplication; }

    // A control by its name (the tests reach every field this way).
    template <class T>
    T* Control(const QString& AName) const {
        return findChild<T*>(AName);
    }
    TFlatTabControl* Tabs() const { return FTabs; }
    void SetActiveTab(int AIndex);
    // The options the colour dialog works on (set by LoadManagerOptions).
    const TManagerOptions* OptionsLink() const { return FOptionsLink; }

protected:
    bool CanClose() override;
    void AfterLocalization() override;

private:
    QCheckBox* AddCheck(QWidget* AParent, const QString& AName);
    void BuildGeneral(QWidget* APage);
    void BuildAdmin(QWidget* APage);
    void BuildPassword(QWidget* APage);
    void BuildProxy(QWidget* APage);
    void FillLanguageCombo();
    void UpdateStates();
    void ColorSchemeChosen(int AIndex);
    void LanguageChosen(int AIndex);
    void ReadProxyControls();

    TSQLiteDatabase* FDatabase;
    TProxySettings FProxySettings;
    TFlatTabControl* FTabs;
    QStackedWidget* FPages;
    const TManagerOptions* FOptionsLink = nullptr;
    bool FPasswordWasChanged = false;
    bool FRestartApplication = false;
    bool FHadPassword = false;
    int FLanguageComboBoxItemIndex = 0;
    // The language picked in the box and not yet applied (its title).
    QString FLanguageChoice;
    int FColorSchemeComboBoxOldItemIndex = 0;
    bool FFilling = false;
};

// The colours and question font of colour scheme 2, in row 1 of the table
// color_scheme. The font record: font name (stream string), int32 size,
// int32 style bits (bold, italic, underline, strike-out).
struct TColorSchemeRow {
    int ID = 0;
    QColor BackColor = Qt::white;
    QColor TextColor = Qt::black;
    bool HasFont = false;
    QString FontName;
    int FontSize = 0;
    int StyleBits = 0;
};
// Reads the first row, creating the table and its row when missing; a
// damaged row or font record gives the defaults. Database errors raise.
TColorSchemeRow LoadColorSchemeRow(TSQLiteDatabase& ADatabase);
void SaveColorSchemeRow(TSQLiteDatabase& ADatabase, const TColorSchemeRow& ARow);
QByteArray EncodeSchemeFont(const QString& AName, int ASize, int AStyleBits);
// False when the bytes are no font record.
bool DecodeSchemeFont(const QByteArray& ABytes, QString& AName, int& ASize, int& AStyleBits);

class TColorSchemeForm : public TPlayerDialog {
    Q_OBJECT
public:
    TColorSchemeForm(QWidget* AOwner, TSQLiteDatabase* ADatabase, TManagerOptions* AOptions);

    QColor BackgroundColor() const { return FRow.BackColor; }
    QColor TextColor() const { return FRow.TextColor; }
    QFont SampleFont() const;
    void SetBackgroundColor(const QColor& AColor);
    void SetTextColor(const QColor& AColor);
    void SetSampleFont(const QFont& AFont);
    // acReset: white, black and the options' default font.
    void Reset();

protected:
    bool CanClose() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void ShowSample();

    TSQLiteDatabase* FDatabase;
    TManagerOptions* FOptionsLink;
    TColorSchemeRow FRow;
    QLabel* FSample;
    QWidget* FFirstButton = nullptr;
};

}  // namespace zel::player
