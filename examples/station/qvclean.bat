@echo Clean-up after %1
