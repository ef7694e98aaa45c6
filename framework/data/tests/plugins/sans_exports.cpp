// A library that is no connector: it exports neither Createur() nor
// TypeBase().
int fonctionQuelconque() { return 42; }
