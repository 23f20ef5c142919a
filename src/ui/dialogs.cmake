# The dialogs (options with its numeric edit, progress, about) and the toolbar pictures, as one library
# the main window and the dialog tests link.
add_library(uidialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Numedit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DlgOption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DlgProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DlgAbout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DlgHelp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help/help.qrc
  ${CMAKE_CURRENT_LIST_DIR}/icons/Toolicons.cpp)
target_include_directories(uidialogs PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(uidialogs PUBLIC config base Qt6::Widgets Qt6::Gui)
# The one version, the project's, shown by the About box and `vowelscope --version`.
target_compile_definitions(uidialogs PUBLIC VOWELSCOPE_VERSION="${PROJECT_VERSION}")
