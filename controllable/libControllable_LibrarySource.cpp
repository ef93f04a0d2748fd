// Every source of the framework is included here, so it builds as one unit.
