@echo Idle task: %1 for %3 seconds, next %4
