@echo Pass of AO-07: Morvane takes it
