@echo Station loop: Ctrl-C at the pause ends it
:loop
quorvel
call track.bat
goto loop
