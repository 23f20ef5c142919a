# The Debian package: `cpack -G DEB` in a Release build tree (see README) gives vowelscope_<version>_<arch>.deb
# of what `cmake --install` installs, under /usr. The shared libraries' packages are found by
# dpkg-shlibdeps from the programs themselves; what they load at run time without linking (the toolkit's
# display plugins) is named here.
set(CPACK_PACKAGE_NAME vowelscope)
set(CPACK_PACKAGE_VENDOR Halcyon)
set(CPACK_PACKAGE_CONTACT "Vowelscope maintainers <vowelscope@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows the vowels and the pitch of a voice")
set(CPACK_PACKAGE_DESCRIPTION
  "Vowelscope records a voice and shows each vowel on the F1-F2 chart over guide ellipses of a\n\
language's vowels, and the pitch of the take on the F0 chart. vowelscope-analyze analyses recordings\n\
in batches the same way, without the window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Japanese text in the window, the toolkit's own dialogs in Japanese, and the desktop's sound server
# through ALSA: the program runs without them, but looks or sounds wrong.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n, libasound2-plugins")
set(CPACK_GENERATOR DEB)
include(CPack)
