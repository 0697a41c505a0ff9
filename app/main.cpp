#include "engine/core/Engine.h"
int main() {
    td::Engine e;
    for (int i = 0; i < 10; ++i)
        e.Tick(1.0f / 60);
    return 0;
}
