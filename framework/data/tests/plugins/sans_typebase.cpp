// A library with a creator but no TypeBase().
void* Createur() { return nullptr; }
