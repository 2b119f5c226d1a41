/*
 * Keeps one hooks set as a function-local static, made on first use.
 */
#include "ui/common/windowhooks.h"

WindowHooks& WindowHooks::GetInstance() {
    static WindowHooks hooks;
    return hooks;
}
