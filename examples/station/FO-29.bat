@echo Pass of FO-29: PG and PB run through Dravelon
