@echo Pass of AO-91: %1 until %2 (stop %3)
@passwait %3
