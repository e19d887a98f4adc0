// Nothing of its own: the targets qt_headers_core and qt_headers_widgets exist to compile
// the precompiled Qt headers that the project's targets share (cmake/ProjectHelpers.cmake).
