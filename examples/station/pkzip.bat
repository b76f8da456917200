@echo off
rem PKZIP as the composer calls it: "pkzip -a archive files". Debian's zip stands
rem in (its own -a means something else, so %1 is left out); -j keeps folders
rem out of the archive, as PKZIP did.
dosarc zip -j -q %2 %3 %4 %5 %6 %7 %8 %9
