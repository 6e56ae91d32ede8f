# release.cmake -- the facts about a release that the packages state besides
# the version (which project() in CMakeLists.txt holds, and nothing else):
# who publishes it, where it lives, under which licence, and when.
set(LE_PUBLISHER "Map/Level Editor maintainers")
set(LE_CONTACT "maintainers@users.noreply.c-seed-c66c5461.example")
set(LE_HOMEPAGE "https://leveledit.c-seed-c66c5461.example/")
set(LE_LICENSE "MIT")
set(LE_COPYRIGHT_YEARS "2026")
set(LE_APPSTREAM_ID "io.github.leveledit.leveledit")
# The day this version was released: the AppStream release entry and the
# Debian changelog.  Change it together with the version.
set(LE_RELEASE_DATE "2026-12-16")
