#pragma once

// A window that holds work typed into it which closing would lose (a bill's
// unsaved lines). The frame asks each such window before the program ends;
// the window asks the clerk ("default 否") and answers whether it may go.
class TypedWork
{
  public:
    virtual ~TypedWork() = default;

    // True when nothing unsaved would be lost, or the clerk agrees to lose it.
    virtual bool mayDiscard() = 0;
};
