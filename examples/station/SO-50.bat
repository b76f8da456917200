@echo Pass of SO-50: PG and PB run through Dravelon
