# Precompiled headers shared between targets.
#
# Most of a translation unit's compile time here is spent parsing Qt's and
# GoogleTest's headers again for every file. Three small holder targets
# precompile those headers once per build, and every target of the build
# reuses one of them (REUSE_FROM) by what it is:
#
#   sardon_pch_core     libraries and programs that do not use Qt GUI (QtCore
#                       and the standard library only, so a core layer cannot
#                       use a widget without including it itself)
#   sardon_pch_gui      everything that links Qt Widgets or Qt Gui
#   sardon_pch_test     the tests (with GoogleTest), compiled like the tests
#
# GCC uses a precompiled header only when the macros defined while making it
# are defined the same way where it is used; a macro that only the user
# defines is fine as long as the headers never look at it. The holders
# therefore define no more than every user does (QT_CORE_LIB, NDEBUG, ...)
# and take Qt's include folders without the module macros (QT_GUI_LIB, the
# per-folder QT_TESTCASE_BUILDDIR) that differ between users.
# -Winvalid-pch turns a silently ignored header into a warning.

set(SARDON_PCH_STD
    <algorithm> <array> <chrono> <cstdint> <cstdio> <cstring> <deque> <functional>
    <limits> <map> <memory> <optional> <string> <string_view> <utility> <vector>)
set(SARDON_PCH_QTCORE
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDir>
    <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QList> <QtCore/QLoggingCategory>
    <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList>
    <QtCore/QTimer> <QtCore/QVariant>)
set(SARDON_PCH_QTGUI
    <QtGui/QColor> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter>
    <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QDialog>
    <QtWidgets/QDialogButtonBox> <QtWidgets/QFormLayout> <QtWidgets/QHBoxLayout>
    <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMenu> <QtWidgets/QMessageBox>
    <QtWidgets/QPushButton> <QtWidgets/QTabWidget> <QtWidgets/QTreeWidget>
    <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
set(SARDON_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# The compile options of test code, shared by the tests and their holder:
# tests are built without optimisation, which halves their compile time,
# and with line tables only (a failure's file and line, no locals), which
# shrinks their objects and links; what they test (the libraries) stays
# optimised as the build type says.
set(SARDON_TEST_COMPILE_OPTIONS -O0 -g1)

function(_sardon_pch_holder name)
    cmake_parse_arguments(ARG "" "" "HEADERS;GUI_INCLUDES;OPTIONS;LIBS" ${ARGN})
    set(stub ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// The precompiled header's own translation unit.\n")
    add_library(${name} OBJECT ${stub})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    # Qt6::Core gives QT_CORE_LIB and -fPIC, which every user has too.
    target_link_libraries(${name} PRIVATE Qt6::Core ${ARG_LIBS})
    foreach(module IN LISTS ARG_GUI_INCLUDES)
        target_include_directories(${name} SYSTEM PRIVATE
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

function(sardon_create_pch_holders)
    _sardon_pch_holder(sardon_pch_core HEADERS ${SARDON_PCH_STD} ${SARDON_PCH_QTCORE})
    _sardon_pch_holder(sardon_pch_gui
        HEADERS ${SARDON_PCH_STD} ${SARDON_PCH_QTCORE} ${SARDON_PCH_QTGUI}
        GUI_INCLUDES Qt6::Gui Qt6::Widgets)
    # GoogleTest's own targets define only GTEST_HAS_PTHREAD, which every test has.
    _sardon_pch_holder(sardon_pch_test
        HEADERS ${SARDON_PCH_STD} ${SARDON_PCH_QTCORE} ${SARDON_PCH_QTGUI} ${SARDON_PCH_TEST}
        GUI_INCLUDES Qt6::Gui Qt6::Widgets
        OPTIONS ${SARDON_TEST_COMPILE_OPTIONS}
        LIBS GTest::gtest GTest::gmock)
endfunction()

# True in OUT when TARGET reaches Qt Gui through its link libraries.
function(_sardon_uses_qt_gui target out)
    get_property(known GLOBAL PROPERTY _SARDON_GUI_${target} SET)
    if(known)
        get_property(result GLOBAL PROPERTY _SARDON_GUI_${target})
        set(${out} ${result} PARENT_SCOPE)
        return()
    endif()
    set(result FALSE)
    get_target_property(imported ${target} IMPORTED)
    set(libs)
    if(NOT imported)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${target} LINK_LIBRARIES)
            if(direct)
                list(APPEND libs ${direct})
            endif()
        endif()
        get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND libs ${iface})
        endif()
    endif()
    foreach(lib IN LISTS libs)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib MATCHES "^Qt6::(Gui|Widgets|PrintSupport|Svg|SvgWidgets)$")
            set(result TRUE)
            break()
        endif()
        if(TARGET ${lib} AND NOT lib MATCHES "^Qt6::")
            _sardon_uses_qt_gui(${lib} sub)
            if(sub)
                set(result TRUE)
                break()
            endif()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY _SARDON_GUI_${target} ${result})
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# True in OUT when TARGET links Qt at all (and so is compiled like the holders).
function(_sardon_uses_qt target out)
    get_target_property(libs ${target} LINK_LIBRARIES)
    set(result FALSE)
    foreach(lib IN LISTS libs)
        if(lib MATCHES "^Qt6::" OR (TARGET ${lib} AND NOT lib MATCHES "^(GTest|benchmark)::"))
            set(result TRUE)
            break()
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_sardon_targets_of dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _sardon_targets_of(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets of the whole build that compile sources, after every one exists.
function(_sardon_compiled_targets out)
    _sardon_targets_of(${CMAKE_SOURCE_DIR} targets)
    set(compiled)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            list(APPEND compiled ${target})
        endif()
    endforeach()
    set(${out} ${compiled} PARENT_SCOPE)
endfunction()

# Gives every C++ target of the build one of the holders' headers. Called
# once, after every target exists. A target sets SARDON_PCH to "test" (see
# sardon_add_test) or "none" to choose for itself.
function(sardon_apply_precompiled_headers)
    _sardon_compiled_targets(targets)
    foreach(target IN LISTS targets)
        if(target MATCHES "^sardon_pch_")
            continue()
        endif()
        get_target_property(kind ${target} SARDON_PCH)
        if(NOT kind)
            _sardon_uses_qt(${target} qt)
            if(NOT qt)
                continue()
            endif()
            _sardon_uses_qt_gui(${target} gui)
            if(gui)
                set(kind gui)
            else()
                set(kind core)
            endif()
        endif()
        if(kind STREQUAL "none")
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM sardon_pch_${kind})
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
    endforeach()
endfunction()
