@echo Daily batch
