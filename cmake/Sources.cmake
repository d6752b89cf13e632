# The sources of each layer, for the desktop build (CMakeLists.txt) and the browser's
# (web/web.cmake). From the bottom up:
#   engine       engine/
#   game         game/
#   app          app/ but the viewer and main.cpp: the command line, the headless run, the
#                replay library it shares with the window, balance, live reload
#   viewer       app/viewer/: its plain files (what the overlay draws, where the HUD and cards go,
#                how models are posed and look), worked out without GL so that the tests can check
#                them, and the window code proper (SDL2, OpenGL, Dear ImGui)
#   browser      app/viewer/browser/: the window's seams in the phone-browser build only
file(GLOB_RECURSE STONEWOOD_ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
file(GLOB_RECURSE STONEWOOD_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
file(GLOB_RECURSE STONEWOOD_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER STONEWOOD_APP_SOURCES EXCLUDE REGEX "/app/viewer/")
list(FILTER STONEWOOD_APP_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")

set(STONEWOOD_VIEWER_PLAIN OverlayGeometry HudLayout CardLayout Pose WorldLook SceneExit)
set(STONEWOOD_VIEWER_PLAIN_SOURCES "")
foreach(name ${STONEWOOD_VIEWER_PLAIN})
  list(APPEND STONEWOOD_VIEWER_PLAIN_SOURCES ${CMAKE_SOURCE_DIR}/app/viewer/${name}.cpp)
endforeach()
file(GLOB STONEWOOD_VIEWER_GL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/viewer/*.cpp)
list(REMOVE_ITEM STONEWOOD_VIEWER_GL_SOURCES ${STONEWOOD_VIEWER_PLAIN_SOURCES})
file(GLOB_RECURSE STONEWOOD_BROWSER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/viewer/browser/*.cpp)
