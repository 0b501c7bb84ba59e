#pragma once

#include "ui/windowbase/MidiChildForm.h"

#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QMenu;
class QTableWidget;
class TRangeTableKeys;

// The null-line window "Нулевая линия": the operator names the mass ranges that the null line is
// subtracted from ("Да") or that keep their spectrum as measured ("Нет"), in three edit fields
// and the grid GridNullLine. Setting and dropping the null line itself are the main window's
// commands.
//
// The table belongs to core/nullline/NullLineTable: the window loads it when it is created,
// saves it after every insert, change and delete and when it is closed or destroyed, and
// otherwise only calls the table's operations with the selected row.
class TNullForm : public TMidiChildForm {
    Q_OBJECT

public:
    // The settings window's page that follows this window's activation ("Нулевая линия").
    static constexpr int kSettingsPage = 6;

    explicit TNullForm(QWidget* parent = nullptr);
    ~TNullForm() override;

    // What NullLineForm.cfg keeps besides the placement.
    static QStringList StoredControls();

    // The window's actions; the settings window's page "Нулевая линия" carries them too.
    QAction* ActionNew = nullptr;
    QAction* ActionSetup = nullptr;
    QAction* ActionDelete = nullptr;
    QAction* ActionForward = nullptr;
    QAction* ActionBackward = nullptr;

    QTableWidget* GridNullLine() const { return grid_; }
    QMenu* PopupMenu1() const { return popupMenu_; }
    int SelectedRow() const { return selectedRow_; }
    int SelectedColumn() const { return selectedColumn_; }

    // Writes the table into the grid; an empty table leaves one empty row.
    void FillNullLineGrid();
    // Copies range index into the edit fields.
    void ShowNullLineInEditors(int index);

public slots:
    void ActionNewExecute();
    void ActionSetupExecute();
    void ActionDeleteExecute();
    void ActionForwardExecute();
    void ActionBackwardExecute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct EditedRange {
        float startMass;
        float endMass;
        quint8 subtract;
    };

    void BuildEditFields(QWidget* panel);
    void BuildActions();
    void BuildPopupMenu();
    void GridCellSelected(int row, int column);
    // The range the edit fields describe, with the masses corrected.
    EditedRange EditedValues();
    void SaveAndRefill();
    void MoveSelected(bool up);
    // Saves the table; a saved table has no move left to save.
    void SaveTable();

    QDoubleSpinBox* startMass_ = nullptr; // RxSpinEdit7
    QDoubleSpinBox* endMass_ = nullptr;   // RxSpinEdit5
    QComboBox* subtract_ = nullptr;       // ComboBox1
    QTableWidget* grid_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    std::unique_ptr<TRangeTableKeys> keys_;

    int selectedColumn_ = 0;
    int selectedRow_ = 0;
    // A move changed the table since it was last saved (moves are not saved at once).
    bool moved_ = false;
};
