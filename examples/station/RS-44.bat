@echo Pass of RS-44: %1 until %2 (stop %3)
@passwait %3
