# Real Linux backends, one target each, and the executables that put them together.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XSS REQUIRED IMPORTED_TARGET xscrnsaver)
pkg_check_modules(XMONITORS REQUIRED IMPORTED_TARGET xrandr xinerama)

# X11: the launcher window looked up by title and iconified.
lumo_glob(X11_SOURCES platform/x11)
add_library(lumo_x11 STATIC ${X11_SOURCES})
target_link_libraries(lumo_x11 PUBLIC lumo_core PRIVATE PkgConfig::X11 PkgConfig::XSS PkgConfig::XMONITORS)

# SDL2: the saver window, its events and the end signals.
lumo_glob(SDL_SOURCES platform/sdl)
add_library(lumo_sdl STATIC ${SDL_SOURCES})
target_link_libraries(lumo_sdl PUBLIC lumo_core PkgConfig::SDL2 PRIVATE lumo_x11 lumo_posix Threads::Threads)

# logind over D-Bus: privilege and power transition.
lumo_glob(DBUS_SOURCES platform/dbus)
add_library(lumo_dbus STATIC ${DBUS_SOURCES})
target_link_libraries(lumo_dbus PUBLIC lumo_core PRIVATE lumo_x11 PkgConfig::GIO Threads::Threads)

# Wayland: the compositor's idle notifier (ext-idle-notify-v1, else KWin's
# org_kde_kwin_idle), for the idle watcher. The protocols' client code is generated at
# build time by wayland-scanner from their XML descriptions.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-protocols not found (Debian package wayland-protocols)")
endif()
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
# plasma-wayland-protocols has no pkg-config file: its idle.xml is looked for where the
# package puts it; LUMO_KDE_IDLE_XML names another copy.
find_file(LUMO_KDE_IDLE_XML idle.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH
          DOC "org_kde_kwin_idle's protocol description (plasma-wayland-protocols' idle.xml)")
if(NOT LUMO_KDE_IDLE_XML)
  message(FATAL_ERROR "idle.xml of plasma-wayland-protocols not found (Debian package plasma-wayland-protocols); "
                      "set LUMO_KDE_IDLE_XML to its path")
endif()
set(LUMO_WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/wayland-protocols)
# The client header NAME-client-protocol.h and the glue code NAME-protocol.c of the
# protocol described in XML, appended to LUMO_WAYLAND_PROTOCOL_CODE.
function(lumo_wayland_protocol name xml)
  set(header ${LUMO_WAYLAND_GENERATED}/${name}-client-protocol.h)
  set(code ${LUMO_WAYLAND_GENERATED}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMO_WAYLAND_GENERATED}
                     COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
                     COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
                     DEPENDS ${xml}
                     COMMENT "Generating the Wayland client code of ${name}"
                     VERBATIM)
  set(LUMO_WAYLAND_PROTOCOL_CODE ${LUMO_WAYLAND_PROTOCOL_CODE} ${header} ${code} PARENT_SCOPE)
endfunction()
set(LUMO_WAYLAND_PROTOCOL_CODE)
lumo_wayland_protocol(ext-idle-notify-v1 ${WAYLAND_PROTOCOLS_DIR}/staging/ext-idle-notify/ext-idle-notify-v1.xml)
lumo_wayland_protocol(kde-idle ${LUMO_KDE_IDLE_XML})
lumo_glob(WAYLAND_SOURCES platform/wayland)
add_library(lumo_wayland STATIC ${WAYLAND_SOURCES} ${LUMO_WAYLAND_PROTOCOL_CODE})
target_include_directories(lumo_wayland PRIVATE ${LUMO_WAYLAND_GENERATED})
target_link_libraries(lumo_wayland PUBLIC lumo_core PRIVATE PkgConfig::WAYLAND_CLIENT)


# Picture files into BGRA: BMP through SDL, JPEG through libjpeg-turbo, PNG through libpng.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
lumo_glob(IMAGE_SOURCES platform/image)
add_library(lumo_image STATIC ${IMAGE_SOURCES})
target_include_directories(lumo_image PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumo_image PRIVATE PkgConfig::SDL2 JPEG::JPEG PNG::PNG)

# The drawing device on OpenGL through an SDL context; entry points come from the
# context, so no GL library is linked.
lumo_glob(GL_SOURCES platform/gl)
add_library(lumo_gl STATIC ${GL_SOURCES})
target_link_libraries(lumo_gl PUBLIC lumo_core PRIVATE lumo_image lumo_posix PkgConfig::SDL2)

# GStreamer: the camera's capture graph, device enumeration and the virtual camera.
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
lumo_glob(GST_SOURCES platform/gst)
if(GST_SOURCES)
  add_library(lumo_gst STATIC ${GST_SOURCES})
  target_link_libraries(lumo_gst PUBLIC lumo_core PRIVATE PkgConfig::GST Threads::Threads)
  if(TARGET lumo_v4l2)
    target_link_libraries(lumo_gst PRIVATE lumo_v4l2)
  endif()
endif()

# GLib key file: the per-user settings store.
lumo_glob(GLIB_SOURCES platform/glib)
if(GLIB_SOURCES)
  add_library(lumo_glib STATIC ${GLIB_SOURCES})
  target_link_libraries(lumo_glib PUBLIC lumo_core PRIVATE PkgConfig::GIO)
endif()

# GTK 3: the settings dialog, a module the saver loads only in settings mode, so that
# saver mode never loads GTK. The module holds the dialog's window and nothing of the
# core: it uses only the interface headers (platform/SettingsDialogWindow.h). The static
# library serves the tests that drive the window directly.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
lumo_glob(GTK_SOURCES platform/gtk)
list(FILTER GTK_SOURCES EXCLUDE REGEX "/SettingsDialogEntryPoint\\.cpp$")
add_library(lumo_gtk STATIC ${GTK_SOURCES})
target_include_directories(lumo_gtk PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumo_gtk PRIVATE PkgConfig::GTK3)
set_target_properties(lumo_gtk PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                      VISIBILITY_INLINES_HIDDEN ON)

# Beside the saver in the build folder (where an uninstalled saver looks for it);
# installed in <libdir>/lumo-brivane. No SONAME: nothing links it. Only the entry point
# is exported.
add_library(lumo_settings_dialog MODULE platform/gtk/SettingsDialogEntryPoint.cpp)
target_link_libraries(lumo_settings_dialog PRIVATE lumo_gtk PkgConfig::GTK3)
set_target_properties(lumo_settings_dialog PROPERTIES OUTPUT_NAME lumo-brivane-settings-dialog PREFIX ""
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} CXX_VISIBILITY_PRESET hidden
                      VISIBILITY_INLINES_HIDDEN ON)
if(NOT LUMO_SANITIZE AND NOT LUMO_TSAN AND NOT LUMO_FUZZ)
  # Every reference resolved by its own libraries (a sanitizer's runtime comes from the
  # executable, so those builds leave this out).
  target_link_options(lumo_settings_dialog PRIVATE -Wl,--no-undefined)
endif()
# The module's folder as the installed saver finds it, relative to its own folder.
file(RELATIVE_PATH LUMO_SETTINGS_MODULE_DIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/lumo-brivane)

add_executable(lumo-brivane app/main/lumo-brivane.cpp app/main/CommandLine.cpp app/main/SaverRunModes.cpp
               app/main/CameraListing.cpp)
# The idle watcher (--on-idle) and the copies of the saver it starts.
target_sources(lumo-brivane PRIVATE app/main/IdleWatcherMode.cpp app/main/IdleSourceChoice.cpp
               app/main/ChildSaverLauncher.cpp)
# The settings dialog, loaded from its module.
target_sources(lumo-brivane PRIVATE app/main/SettingsDialogLoader.cpp)
target_link_libraries(lumo-brivane PRIVATE lumo_core lumo_posix lumo_dbus lumo_wayland lumo_sdl lumo_x11 lumo_gl
                      lumo_gst lumo_glib lumo_v4l2 ${CMAKE_DL_LIBS})
add_dependencies(lumo-brivane lumo_settings_dialog)
target_compile_definitions(lumo-brivane PRIVATE LUMO_VERSION="${PROJECT_VERSION}"
                           LUMO_UNINSTALLED_RESOURCES="${CMAKE_BINARY_DIR}"
                           LUMO_UNINSTALLED_DATA="${CMAKE_SOURCE_DIR}/data"
                           LUMO_UNINSTALLED_PROGRAM_DIR="$<TARGET_FILE_DIR:lumo-brivane>"
                           LUMO_SETTINGS_MODULE_DIR="${LUMO_SETTINGS_MODULE_DIR}")
install(TARGETS lumo-brivane lumo-brivane-lint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS lumo_settings_dialog LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lumo-brivane)
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lumo-brivane)
add_subdirectory(resources)
