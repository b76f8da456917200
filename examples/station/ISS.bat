@echo Pass of ISS: %1 until %2 (stop %3)
@passwait %3
