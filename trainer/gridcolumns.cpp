/*
 * Defines the column globals with their values for the view that is not inverted.
 */
#include "gridcolumns.h"

int32_t KeyCol = 0;
int32_t TransCol = 1;
