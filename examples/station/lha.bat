@echo off
rem LHA as the composer calls it: "lha a archive files". An LHA archiver that
rem can create archives stands in when installed (jlha-utils; lhasa only
rem extracts); without one no .lzh is made and PKZIP is chosen.
dosarc lha a %2 %3 %4 %5 %6 %7 %8 %9
