@echo Morvane %1 %2 %3 %4
