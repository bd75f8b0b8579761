#pragma once

class QPrinter;

// Where print jobs go. The printer is made when it is first needed, never at start-up, so that
// starting the program does not wait on the print system. A confirmed print or printer set-up
// dialog changes this printer, and later jobs use it for the rest of the run.
class Printers
{
public:
    virtual ~Printers() = default;
    virtual QPrinter &defaultPrinter() = 0;
};
