#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class QObject;
class QSettings;
class QWidget;

// Keeps a window's placement and some of its control values in an INI file of its own in the
// working folder (MainForm.cfg, ChartForm.cfg, ...), under a section named after the window
// (MainMidiForm, ChartMidiChildForm, ...).
//
// The placement is the window state (Normal, Minimized, Maximized) and the normal position and
// size: of the form itself when it is a top-level window, of its QMdiSubWindow when it lies in
// an MDI area; a QMdiSubWindow left unshown is written with Visible=FALSE. Controls are named by
// objectName and searched among the form's children (widgets and actions alike):
//   "RxSpinEdit7"            the control's main value: value of a spin box, text of a line edit,
//                            checked state of a check box, button or checkable action, text of a
//                            combo box, colour of a colour button (a "color" property);
//   "ComboBox1.ItemIndex"    a named property; Value, Text, ItemIndex, Checked and Color are
//                            understood, any other name is used as the Qt property name;
//   "ActiveControl"          the objectName of the form's focused control.
// Each value is written under its entry name. Booleans are written as TRUE / FALSE and read from
// TRUE, YES, Y / FALSE, NO, N in any case; a value that cannot be read leaves the control alone.
//
// Usage: Restore(form) when the window is created (an MDI child once it lies in its subwindow),
// ShowRestored(form) to show it in its stored state, Save(form) when it is destroyed. The main
// window does all three for its children (TChildWindowRegistry::Attach).
class FormStorage {
public:
    // Without a file name: Restore and Save do nothing (a window without a form file).
    FormStorage() = default;
    FormStorage(const QString& fileName, const QString& section, const QStringList& controls = {});

    const QString& FileName() const { return fileName_; }
    const QString& Section() const { return section_; }
    const QStringList& Controls() const { return controls_; }
    // The file in the working folder.
    QString FilePath() const;

    // Reads the file, when there is one, and applies the position, size and control values; the
    // window state is applied by ShowRestored (a top-level window gets it at once, as Qt keeps it
    // until the window is shown). Without a file, or without the section, the form keeps its
    // design placement and the answer is false.
    bool Restore(QWidget* form) const;
    // Shows the form's window normal, minimised or maximised as Restore found it; an MDI child
    // stored as not shown ("Visible=FALSE") stays hidden.
    static void ShowRestored(QWidget* form);
    // Writes the placement and the control values and flushes the file at once.
    bool Save(QWidget* form) const;

    // The window whose placement is kept: the MDI subwindow around form, or form itself.
    static QWidget* PlacementWindow(QWidget* form);
    // Starts following the normal placement of an MDI subwindow (Qt does not report the restore
    // geometry of a minimised or maximised child); AttachChildWindow calls it.
    static void TrackNormalPlacement(QWidget* window);

private:
    void SavePlacement(QSettings& settings, QWidget* window) const;
    void RestorePlacement(QSettings& settings, QWidget* window) const;
    void SaveControl(QSettings& settings, QWidget* form, const QString& entry) const;
    void RestoreControl(QSettings& settings, QWidget* form, const QString& entry) const;

    QString fileName_;
    QString section_;
    QStringList controls_;
};

// Boolean words as the form files hold them.
QString BooleanWord(bool value);
// TRUE, YES, Y -> true; FALSE, NO, N -> false (any case, blanks around ignored); ok false
// otherwise.
bool ParseBooleanWord(const QString& text, bool* ok);
