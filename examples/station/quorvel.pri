; The satellites this station works, one per line:
;   name  priority  maxRuns  programKind  minElevation  runStart-runEnd  directory
; programKind: 0 the satellite's own batch file with the pass arguments,
;              1 that batch file and then Dravelon, 2 that batch file and then Morvane.
ISS     9 3 0 10 0000-2359
SO-50   7 3 1 5  0000-2359 pb\so50
AO-91   6 2 0 5  0000-2359
FO-29   5 2 1 5  0600-2200 pb\fo29
AO-07   4 2 2 10 0000-2359
RS-44   3 2 0 5  0000-2359
AO-27   2 2 0 5  0000-2359
