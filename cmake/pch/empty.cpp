// The one source of a precompiled-header host target: the header is
// precompiled beside it (cmake/precompiledheaders.cmake).
