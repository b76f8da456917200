"""A TrakBox on a pseudo-terminal for the serial benches: prints the device
path the program opens, then either stays silent (reads and drops what it
is sent) or, once it has been sent anything, talks without end, a status
line after another, one character at a time at the speed the program set
on the line (10 bit times a character).

usage: trakbox_line.py PATH_FILE silent|talkative
"""
import os
import sys
import termios
import time
import tty

RATES = {termios.B110: 110, termios.B150: 150, termios.B300: 300, termios.B600: 600,
         termios.B1200: 1200, termios.B2400: 2400, termios.B4800: 4800, termios.B9600: 9600,
         termios.B19200: 19200}


def main():
    path_file, mode = sys.argv[1], sys.argv[2]
    master, slave = os.openpty()
    tty.setraw(slave)
    with open(path_file + ".new", "w") as out:
        out.write(os.ttyname(slave))
    os.rename(path_file + ".new", path_file)
    heard = False
    line = 0
    while True:
        if not heard or mode == "silent":
            heard = len(os.read(master, 512)) > 0 or heard
            continue
        character = 10.0 / RATES.get(termios.tcgetattr(slave)[5], 9600)
        for byte in b"status %05d\r\n" % line:
            os.write(master, bytes([byte]))
            time.sleep(character)
        line += 1


main()
