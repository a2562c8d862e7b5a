#pragma once

// The database file is written only inside a guarded write (GuardedTrans,
// RunGuarded: runners/WriteRunners.h), which checks first what the write
// must still hold. The statement engine refuses any other statement that
// writes the file (or begins or ends a transaction of its own) when it is
// about to run, with "写入未经权限检查,已取消!": the file is left as it was.
// A connection's TEMP tables (the reports' work tables) are written freely.
//
// The database layer's own upkeep runs outside any data class's write and
// opens the file to itself for its scope: bringing a file's layout up or
// mending it, the copies and repairs of the file. A data class never names
// this door (cmake/DataClassLayer.h).

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the database layer's inner routines"
#endif

#include <QString>

// The refusal of a write to the database file outside a guarded write.
inline QString UnguardedWriteText()
{
    return QStringLiteral("写入未经权限检查,已取消!");
}

class LayerWrites
{
  public:
    LayerWrites();
    ~LayerWrites();
    LayerWrites(const LayerWrites&) = delete;
    LayerWrites& operator=(const LayerWrites&) = delete;
};
