#pragma once

#include <QString>
#include <QtGlobal>

// The six kinds of dictionary item (tb_dictionary.utype); each is a tree of its own.
namespace DictionaryType
{
inline const QString goodsType = QStringLiteral("goodsType");
inline const QString department = QStringLiteral("department");
inline const QString importType = QStringLiteral("importType");
inline const QString exportType = QStringLiteral("exportType");
inline const QString accountType = QStringLiteral("accountType");
inline const QString customerType = QStringLiteral("customerType");
} // namespace DictionaryType

// One dictionary item as v_dictionary shows it.
class m_dictionary
{
  public:
    qint64 id = 0;
    QString utype;
    QString uname;
    // 64 bits wide, as every id: any item can be a parent.
    qint64 parentId = 0;
    QString parentName; // view only
    int orderby = 0;
    QString remark;
    int isSystemSet = 0;
    int isstart = 0;
    // The change stamp the record was read with (tb_dictionary.rowVersion).
    int rowVersion = 0;
    int iCount = 0;    // view only: the number of children
    QString startName; // view only
};
