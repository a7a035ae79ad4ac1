// The trainer's one printer: the printer set-up command configures it and
// every print job prints on it.
#pragma once

class QPrinter;

// Made on first use, kept until the program ends.
QPrinter& SharedPrinter();
