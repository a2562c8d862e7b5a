/*
 * Dialog in which the logged-in user changes their own password. The constructor builds a
 * read-only name box showing CurrentUser.user and three password boxes, and showEvent puts the
 * focus on the old-password box. B_OK_Click checks the password right, then the three boxes in
 * order, then looks up the name and the old password through dal_user. After the user confirms, it
 * calls UpdatePw, and the dialog is accepted only once that write has returned.
 */
#include "FrmModifypwd.h"

#include "DbError.h"
#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "Guarded.h"
#include "MsgBox.h"
#include "ProcessFuntionValues.h"
#include "WindowChrome.h"
#include "dal_user.h"
#include "m_funCode.h"
#include "mod_public.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// One caption serves as the window title and as the title of every message box shown here.
const QString kCaption = QStringLiteral("修改密码");

QLineEdit* passwordBox(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    MakePasswordBox(box);
    // MakePasswordBox is applied first, then each box is limited to 20 typed characters.
    box->setMaxLength(20);
    return box;
}

} // namespace

FrmModifypwd::FrmModifypwd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmModifypwd"));
    setWindowTitle(kCaption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    utxtuser = new QLineEdit(this);
    utxtuser->setObjectName(QStringLiteral("utxtuser"));
    utxtuser->setReadOnly(true);
    // ClickFocus keeps Tab from ever stopping here, although the tab chain below ends at utxtuser.
    utxtuser->setFocusPolicy(Qt::ClickFocus);
    QPalette tinted = utxtuser->palette();
    // The Base colour is changed only for this box, setting it apart from the three editable ones.
    tinted.setColor(QPalette::Base, QColor(236, 233, 216));
    utxtuser->setPalette(tinted);
    utxtoldpwd = passwordBox(QStringLiteral("utxtoldpwd"), this);
    utxtnewpwd = passwordBox(QStringLiteral("utxtnewpwd"), this);
    utxtrepwd = passwordBox(QStringLiteral("utxtrepwd"), this);

    Label4 = new QLabel(QStringLiteral("用户名:"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label2 = new QLabel(QStringLiteral("旧密码:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1 = new QLabel(QStringLiteral("新密码:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label5 = new QLabel(QStringLiteral("确认密码:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));

    B_OK = new QPushButton(QStringLiteral("确定"), this);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setDefault(true);
    B_Back = new QPushButton(QStringLiteral("取消"), this);
    B_Back->setObjectName(QStringLiteral("B_Back"));
    B_Back->setAutoDefault(false);

    LayOutFieldDialog(this,
                      {{Label4, utxtuser}, {Label2, utxtoldpwd}, {Label1, utxtnewpwd}, {Label5, utxtrepwd}},
                      180, {B_OK, B_Back});

    setTabOrder(utxtoldpwd, utxtnewpwd);
    setTabOrder(utxtnewpwd, utxtrepwd);
    setTabOrder(utxtrepwd, B_OK);
    setTabOrder(B_OK, B_Back);
    // The chain runs old, new, repeat, OK, Cancel, then the name box, which Tab skips because of
    // its focus policy.
    setTabOrder(B_Back, utxtuser);

    // Return presses 确定, the default button, as in every dialog.
    connect(B_OK, &QPushButton::clicked, this, &FrmModifypwd::B_OK_Click);
    // Cancel rejects at once, with no check and nothing written.
    connect(B_Back, &QPushButton::clicked, this, &QDialog::reject);

    // The name is filled once, at construction. The lookup in B_OK_Click reads it from this box
    // rather than from CurrentUser.
    utxtuser->setText(CurrentUser.user);
}

void FrmModifypwd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set after the base showEvent, so each showing starts at the old-password box.
    utxtoldpwd->setFocus();
}

void FrmModifypwd::B_OK_Click()
{
    // The right is checked before any input, with its message shown. UpdatePw checks it again
    // inside its own guarded write.
    if (!check_FunRight(FunCodeTable.modifyPW(), true))
        return;
    const auto refuse = [this](const QString& text, QLineEdit* box) {
        MsgBox::Info(text, kCaption, this);
        box->setFocus();
    };
    // The checks run in this order and stop at the first failure: empty old password, empty new
    // password, then new against repeat. A mismatch sends the focus back to the new-password box,
    // not the repeat box.
    if (IsNullOrEmpty(utxtoldpwd->text())) {
        refuse(QStringLiteral("旧密码不能为空!"), utxtoldpwd);
        return;
    }
    if (IsNullOrEmpty(utxtnewpwd->text())) {
        refuse(QStringLiteral("新密码不能为空!"), utxtnewpwd);
        return;
    }
    if (utxtnewpwd->text() != utxtrepwd->text()) {
        refuse(QStringLiteral("密码不一致,请重新输入!"), utxtnewpwd);
        return;
    }
    // changed stays false on each early return inside the lambda and when UpdatePw throws. So the
    // success message and accept follow only a completed write.
    bool changed = false;
    Guarded(this, [&] {
        dal_user users;
        // Matches the name and the hash of the old password as typed; id 0 means no user has that
        // pair.
        m_user model = users.GetModelForPw(utxtuser->text(), utxtoldpwd->text());
        if (model.id == 0) {
            refuse(QStringLiteral("旧密码输入错误,请重新输入!"), utxtoldpwd);
            return;
        }
        if (!MsgBox::Ask(QStringLiteral("确认修改密码!"), kCaption, this))
            return;
        // The row written is CurrentUser.id, not the id the lookup found. The new password goes as
        // plain text, and UpdatePw stores its hash.
        model.id = CurrentUser.id;
        model.pw = utxtnewpwd->text();
        // Fails when the user's row is gone: the change is then not reported as done.
        users.UpdatePw(model);
        changed = true;
    });
    if (!changed)
        return;
    MsgBox::Info(QStringLiteral("密码修改完成,请记住新密码!"), kCaption, this);
    accept();
}
