# The Qt and standard headers that most files include, parsed once per kind of target instead of
# once per file. Parsing them was about half of the compile time of a typical file; a cold build of
# both trees (.ci/run) is the part of CI that takes longest. -DDIRON_PCH=OFF builds without them,
# which also shows a file that forgot an include the precompiled set happened to give it.
option(DIRON_PCH "Precompile the Qt headers most files include" ON)

set(DIRON_PCH_CORE
    <algorithm> <functional> <map> <memory> <optional> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QLocale> <QObject> <QString>
    <QStringList> <QTimer>)
set(DIRON_PCH_WIDGETS
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDoubleSpinBox> <QGridLayout> <QHeaderView>
    <QLabel> <QLineEdit> <QMdiArea> <QMdiSubWindow> <QMenu> <QPushButton> <QSpinBox>
    <QTableWidget> <QVBoxLayout> <QWidget>)
set(DIRON_PCH_TEST <QSignalSpy> <QTemporaryDir> <QTest>)

# diron_precompile(TARGET KIND [REUSE_FROM HOST]): KIND is CORE, WIDGETS, CORE_TEST or
# WIDGETS_TEST. With REUSE_FROM the target uses HOST's precompiled header, which HOST must have
# been given with the same KIND (same compile flags, so the compiler accepts it).
function(diron_precompile target kind)
    if(NOT DIRON_PCH)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "REUSE_FROM" "")
    if(arg_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
        return()
    endif()
    set(headers ${DIRON_PCH_CORE})
    if(kind MATCHES "^WIDGETS")
        list(APPEND headers ${DIRON_PCH_WIDGETS})
    endif()
    if(kind MATCHES "_TEST$")
        list(APPEND headers ${DIRON_PCH_TEST})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
