/*
 * Keeps a form's window placement and chosen control values in one section of an INI file and
 * brings them back. Restore reads the geometry and control values but does not show anything: it
 * leaves the saved window state and hidden flag as dynamic properties on the placement window, and
 * ShowRestored applies them later. For a form inside an MDI subwindow, placement belongs to that
 * subwindow, and TrackNormalPlacement records its normal-state geometry on every move or resize so
 * Save can write it. Control entries are "Name" or "Name.Property", mapped to Qt properties and
 * stored as text.
 */
#include "ui/shell/FormStorage.h"

#include "core/files/WorkDir.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

// Dynamic properties set on the placement window: the last normal geometry of a subwindow, the
// flag that its tracker exists, and the state and hidden flag that Restore leaves for
// ShowRestored.
const char* const kNormalGeometryProperty = "_diron_normalGeometry";
const char* const kTrackedProperty = "_diron_placementTracked";
const char* const kRestoredStateProperty = "_diron_restoredState";
const char* const kRestoredHiddenProperty = "_diron_restoredHidden";

// Keys inside the form's section; the ActiveControl entry is special and stores the object name of
// the focused widget.
const QString kStateKey = QStringLiteral("WindowState");
const QString kLeftKey = QStringLiteral("Left");
const QString kTopKey = QStringLiteral("Top");
const QString kWidthKey = QStringLiteral("Width");
const QString kHeightKey = QStringLiteral("Height");
const QString kVisibleKey = QStringLiteral("Visible");
const QString kActiveControl = QStringLiteral("ActiveControl");

// Minimized is tested first, so a minimized window that is also maximized is saved as Minimized.
QString StateWord(Qt::WindowStates state) {
    if (state & Qt::WindowMinimized)
        return QStringLiteral("Minimized");
    if (state & Qt::WindowMaximized)
        return QStringLiteral("Maximized");
    return QStringLiteral("Normal");
}

// Matching ignores case; any other word, including a missing or empty value, gives the normal
// state.
Qt::WindowState ParseStateWord(const QString& word) {
    if (word.compare(QStringLiteral("Minimized"), Qt::CaseInsensitive) == 0)
        return Qt::WindowMinimized;
    if (word.compare(QStringLiteral("Maximized"), Qt::CaseInsensitive) == 0)
        return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

// Remembers the geometry of an MDI subwindow while it is in normal state.
class NormalPlacementTracker : public QObject {
public:
    // Parented to the window, so it is deleted with it; the first Note captures the geometry at
    // creation.
    explicit NormalPlacementTracker(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
        Note(window);
    }

    // Always returns false so the move and resize events still reach the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            Note(static_cast<QWidget*>(watched));
        return false;
    }

private:
    // Geometry is stored only in the normal state, so a maximized subwindow keeps the rect it had
    // before maximizing.
    static void Note(QWidget* window) {
        if (!(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            window->setProperty(kNormalGeometryProperty, window->geometry());
    }
};

// Top-level windows use Qt's own normal geometry, falling back to the current geometry when that
// is invalid; subwindows use the tracked property when it holds a valid rect.
QRect NormalGeometry(QWidget* window) {
    if (window->isWindow())
        return window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    const QVariant tracked = window->property(kNormalGeometryProperty);
    if (tracked.isValid() && tracked.toRect().isValid())
        return tracked.toRect();
    return window->geometry();
}

// An entry may name the form itself; otherwise the first descendant with that object name is used,
// which may also be an action rather than a widget.
QObject* FindControl(QWidget* form, const QString& name) {
    if (form->objectName() == name)
        return form;
    return form->findChild<QObject*>(name);
}

// The main value of a control, the one a bare entry name stands for.
QByteArray MainProperty(const QObject* control) {
    if (qobject_cast<const QComboBox*>(control))
        return "currentText";
    if (qobject_cast<const QLineEdit*>(control))
        return "text";
    // A colour button is a button too: its value is the colour, not a checked state.
    if (control->metaObject()->indexOfProperty("color") >= 0)
        return "color";
    if (qobject_cast<const QAction*>(control) || qobject_cast<const QAbstractButton*>(control))
        return "checked";
    if (qobject_cast<const QAbstractSpinBox*>(control))
        return "value";
    const QMetaProperty user = control->metaObject()->userProperty();
    return user.isValid() ? QByteArray(user.name()) : QByteArray("value");
}

// The Qt property behind "Name" or "Name.Property".
QByteArray PropertyOf(const QObject* control, const QString& propertyName) {
    // For example "Edit1" and "Edit1.Value" give the main property, "Box.ItemIndex" gives
    // currentIndex, and any other name is passed through unchanged as a Qt property name.
    if (propertyName.isEmpty() || propertyName == QStringLiteral("Value"))
        return MainProperty(control);
    if (propertyName == QStringLiteral("Text"))
        return qobject_cast<const QComboBox*>(control) ? "currentText" : "text";
    if (propertyName == QStringLiteral("Checked"))
        return "checked";
    if (propertyName == QStringLiteral("ItemIndex"))
        return "currentIndex";
    if (propertyName == QStringLiteral("Color"))
        return "color";
    return propertyName.toLatin1();
}

// Doubles are written with 17 significant digits and floats with 9, so the text reads back to the
// same value; booleans become TRUE or FALSE; an opaque colour is written as #RRGGBB, any other as
// #AARRGGBB.
QString ValueText(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return BooleanWord(value.toBool());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Float:
        return QString::number(value.toFloat(), 'g', 9);
    case QMetaType::QColor: {
        const QColor colour = value.value<QColor>();
        return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    default:
        return value.toString();
    }
}

// Converts text to the property's type and returns false when it does not parse, and the caller
// then leaves the control unchanged; strings keep their spaces, while other types are trimmed
// first.
bool ValueFromText(const QString& text, QMetaType type, QVariant* value) {
    switch (type.id()) {
    case QMetaType::Bool: {
        bool ok = false;
        const bool flag = ParseBooleanWord(text, &ok);
        *value = flag;
        return ok;
    }
    case QMetaType::QColor: {
        const QColor colour = QColor::fromString(text.trimmed());
        *value = colour;
        return colour.isValid();
    }
    case QMetaType::QString:
        *value = text;
        return true;
    default: {
        QVariant converted(text.trimmed());
        if (!converted.convert(type))
            return false;
        *value = converted;
        return true;
    }
    }
}

// QSettings reads an unquoted value with commas as a list; join it back.
QString SettingText(const QVariant& stored) {
    if (stored.metaType().id() == QMetaType::QStringList)
        return stored.toStringList().join(QStringLiteral(", "));
    return stored.toString();
}

} // namespace

QString BooleanWord(bool value) {
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Ignores case and surrounding spaces; TRUE, YES and Y give true, and FALSE, NO and N give false.
// Any other text returns false and sets *ok to false; ok may be null.
bool ParseBooleanWord(const QString& text, bool* ok) {
    const QString word = text.trimmed().toUpper();
    const bool isTrue = word == QStringLiteral("TRUE") || word == QStringLiteral("YES") ||
                        word == QStringLiteral("Y");
    const bool isFalse = word == QStringLiteral("FALSE") || word == QStringLiteral("NO") ||
                         word == QStringLiteral("N");
    if (ok)
        *ok = isTrue || isFalse;
    return isTrue;
}

// An empty file name turns storage off: Restore reports nothing restored and Save reports success
// without writing.
FormStorage::FormStorage(const QString& fileName, const QString& section,
                         const QStringList& controls)
    : fileName_(fileName), section_(section), controls_(controls) {}

QString FormStorage::FilePath() const {
    return WorkFilePath(fileName_);
}

// A form held directly in a QMdiSubWindow is placed through that subwindow; a top-level form, or
// one with any other parent, is placed itself.
QWidget* FormStorage::PlacementWindow(QWidget* form) {
    if (!form->isWindow()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            return sub;
    }
    return form;
}

// The flag stops a second tracker from being installed when this is called again for the same
// window.
void FormStorage::TrackNormalPlacement(QWidget* window) {
    if (!window->property(kTrackedProperty).toBool()) {
        window->setProperty(kTrackedProperty, true);
        new NormalPlacementTracker(window);
    }
}

// Returns false and leaves the form untouched when storage is off or the file has no section for
// it; placement is read before the control values.
bool FormStorage::Restore(QWidget* form) const {
    if (fileName_.isEmpty())
        return false;
    QSettings settings(FilePath(), QSettings::IniFormat);
    if (!settings.childGroups().contains(section_))
        return false;
    settings.beginGroup(section_);
    RestorePlacement(settings, PlacementWindow(form));
    for (const QString& entry : controls_)
        RestoreControl(settings, form, entry);
    settings.endGroup();
    return true;
}

// Applies what RestorePlacement left behind; without an earlier Restore the properties are
// missing, the state reads as 0 (no state), and the window is simply shown.
void FormStorage::ShowRestored(QWidget* form) {
    QWidget* window = PlacementWindow(form);
    const auto state =
        static_cast<Qt::WindowState>(window->property(kRestoredStateProperty).toInt());
    if (window->property(kRestoredHiddenProperty).toBool())
        window->hide();
    else if (state == Qt::WindowMinimized)
        window->showMinimized();
    else if (state == Qt::WindowMaximized)
        window->showMaximized();
    else
        window->show();
}

// Controls that cannot be found or whose value is invalid keep their old entries in the file. The
// result is true only if sync wrote the file without error.
bool FormStorage::Save(QWidget* form) const {
    if (fileName_.isEmpty())
        return true;
    QSettings settings(FilePath(), QSettings::IniFormat);
    settings.beginGroup(section_);
    SavePlacement(settings, PlacementWindow(form));
    for (const QString& entry : controls_)
        SaveControl(settings, form, entry);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// The normal rect is written even for a maximized or minimized window, so the next run can restore
// the state over the right normal size.
void FormStorage::SavePlacement(QSettings& settings, QWidget* window) const {
    const QRect rect = NormalGeometry(window);
    settings.setValue(kStateKey, StateWord(window->windowState()));
    settings.setValue(kLeftKey, rect.x());
    settings.setValue(kTopKey, rect.y());
    settings.setValue(kWidthKey, rect.width());
    settings.setValue(kHeightKey, rect.height());
    // A child window not opened in this run stays so in the next.
    if (!window->isWindow() && window->isHidden())
        settings.setValue(kVisibleKey, BooleanWord(false));
    else
        settings.remove(kVisibleKey);
}

// Geometry is applied only when all four numbers parse and the size is positive; otherwise the
// window keeps its current geometry. The size is grown to the minimum size, for example 100×50
// with a minimum of 200×80 becomes 200×80.
void FormStorage::RestorePlacement(QSettings& settings, QWidget* window) const {
    bool okLeft = false, okTop = false, okWidth = false, okHeight = false;
    const int left = settings.value(kLeftKey).toInt(&okLeft);
    const int top = settings.value(kTopKey).toInt(&okTop);
    const int width = settings.value(kWidthKey).toInt(&okWidth);
    const int height = settings.value(kHeightKey).toInt(&okHeight);
    if (okLeft && okTop && okWidth && okHeight && width > 0 && height > 0) {
        QRect rect(left, top, width, height);
        rect.setSize(rect.size().expandedTo(window->minimumSize()));
        // A top-level window stored on a screen that is gone keeps its size but comes back on
        // the primary screen.
        if (window->isWindow()) {
            // The stored rect counts as visible if it touches the available area of any screen;
            // otherwise only its top-left corner is moved.
            bool visible = false;
            for (const QScreen* screen : QGuiApplication::screens())
                visible = visible || screen->availableGeometry().intersects(rect);
            if (!visible && QGuiApplication::primaryScreen())
                rect.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        }
        window->setGeometry(rect);
        // Seeding the tracked geometry lets a Save before any move or resize write the restored
        // rect.
        if (!window->isWindow())
            window->setProperty(kNormalGeometryProperty, rect);
    }
    const Qt::WindowState state = ParseStateWord(settings.value(kStateKey).toString());
    window->setProperty(kRestoredStateProperty, static_cast<int>(state));
    bool okVisible = false;
    const bool visible = ParseBooleanWord(settings.value(kVisibleKey).toString(), &okVisible);
    // Only subwindows with an explicit false Visible entry stay hidden; a top-level window is
    // never hidden by ShowRestored.
    window->setProperty(kRestoredHiddenProperty, !window->isWindow() && okVisible && !visible);
    // A top-level window that is not yet shown gets its state now; other windows get it from
    // ShowRestored.
    if (window->isWindow() && !window->isVisible())
        window->setWindowState(state);
}

// Entry names are split at the first dot, with everything after it taken as the property; an entry
// without a dot stores the main value.
void FormStorage::SaveControl(QSettings& settings, QWidget* form, const QString& entry) const {
    if (entry == kActiveControl) {
        const QWidget* focused = form->focusWidget();
        settings.setValue(entry, focused ? focused->objectName() : QString());
        return;
    }
    const QString name = entry.section(QLatin1Char('.'), 0, 0);
    const QObject* control = FindControl(form, name);
    if (!control)
        return;
    const QVariant value =
        control->property(PropertyOf(control, entry.section(QLatin1Char('.'), 1)));
    if (value.isValid())
        settings.setValue(entry, ValueText(value));
}

// Entries missing from the file are skipped, so the control keeps its current value.
void FormStorage::RestoreControl(QSettings& settings, QWidget* form, const QString& entry) const {
    if (!settings.contains(entry))
        return;
    const QString text = SettingText(settings.value(entry));
    if (entry == kActiveControl) {
        // The empty-name check matters because an empty name would match the first child widget.
        if (auto* focused = form->findChild<QWidget*>(text); focused && !text.isEmpty())
            focused->setFocus();
        return;
    }
    QObject* control = FindControl(form, entry.section(QLatin1Char('.'), 0, 0));
    if (!control)
        return;
    const QByteArray property = PropertyOf(control, entry.section(QLatin1Char('.'), 1));
    // Only properties declared in the meta-object are restored, and the stored text is converted
    // to the declared property's type.
    const int index = control->metaObject()->indexOfProperty(property.constData());
    if (index < 0)
        return;
    QVariant value;
    if (ValueFromText(text, control->metaObject()->property(index).metaType(), &value))
        control->setProperty(property.constData(), value);
}
