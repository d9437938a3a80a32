/*
 * Checks, stores and deletes operators in the table Users, and deletes user groups that have no
 * operators left. SaveOperator runs the field checks first, then loads the old row, tests for
 * duplicates and writes within one transaction. An exception thrown in that work leaves the lambda
 * passed to QvTransaction, so later steps don't run.
 */
#include "core/UqvOperatorMgr.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbCommon.h"

namespace {
bool SameIgnoringAsciiCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

TqvRefusal CheckOperatorInput(const TqvOperatorInput &in)
{
    if (in.Name.trimmed().isEmpty())
        return {QStringLiteral("EditOperatorName"), QStringLiteral("请输入操作员姓名")};
    // The length is taken from the trimmed name, the form SaveOperator stores, so surrounding
    // spaces don't count towards the limit.
    if (const int length = TextCharacters(in.Name.trimmed()); length > kOperatorNameLength)
        return {QStringLiteral("EditOperatorName"),
                FieldTooLongText(QStringLiteral("操作员"), kOperatorNameLength, length)};
    if (in.Dept.trimmed().isEmpty())
        return {QStringLiteral("EditDept"), QStringLiteral("请选择部门")};
    if (in.OperatorId.trimmed().isEmpty())
        return {QStringLiteral("EditOperatorId"), QStringLiteral("请输入操作员工号.")};
    // Two empty passwords count as alike and pass; SaveOperator relies on this to let a change
    // leave the password alone.
    if (!SameIgnoringAsciiCase(in.Password, in.RePassword))
        return {QStringLiteral("EditReKouLing"), QStringLiteral("初始口令和确认口令不相符")};
    if (in.UserGroup.trimmed().isEmpty())
        return {QStringLiteral("ComboBoxUserGroup"), QStringLiteral("请选择用户权限分组")};
    return {};
}

void SaveOperator(const TqvOperatorInput &in, const QString &oldName)
{
    // Refused input raises here, before the transaction begins or a query is made.
    RaiseIfRefused(CheckOperatorInput(in));
    const bool adding = oldName.trimmed().isEmpty();
    TLoginUser record;
    record.strName = in.Name.trimmed();
    record.Dept = in.Dept.trimmed();
    record.OperatorId = in.OperatorId.trimmed();
    record.UserGroup = in.UserGroup.trimmed();
    record.isAdmin = in.IsAdmin;
    QvTransaction([&] {
        TADOQuery q;
        q.SetConnection(dmConnect->ADOConnection.get());
        TLoginUser old;
        if (!adding) {
            q.SQL.SetText(QStringLiteral(" select * from Users where strName = :strName "));
            q.Parameters.ParamByName(QStringLiteral("strName"))->SetValue(oldName.trimmed());
            q.Open();
            if (IsDataSetEmpty(&q))
                throw Exception(QStringLiteral("操作员 %1 已经不存在.").arg(oldName.trimmed()));
            // The query stays open on this row, which is the one q.Edit() changes further down.
            old.AssignUserFromDataSet(&q);
        }
        // A change tests the name only when it differs by more than case, since the operator's own
        // row would otherwise count as the duplicate: "anna" to "Anna" skips the test, "anna" to
        // "Bella" makes it. The job number below follows the same rule.
        if ((adding || !SameIgnoringAsciiCase(record.strName, old.strName)) && UserNameExists(record.strName))
            throw Exception(QStringLiteral("操作员 %1 已经存在.").arg(record.strName));
        if ((adding || !SameIgnoringAsciiCase(record.OperatorId, old.OperatorId)) &&
            OperatorIdExists(record.OperatorId))
            throw Exception(QStringLiteral("工号 %1 已经存在.").arg(record.OperatorId));
        // Left unset, this means no new password was typed; the old text and its encoding flag are
        // then copied together, as one can't be read without the other. Adding sets it in every
        // case, even when the field is empty.
        std::optional<QString> password;
        if (adding || !in.Password.isEmpty() || !in.RePassword.isEmpty())
            password = in.Password.trimmed();
        else {
            record.strPassword = old.strPassword;
            record.bEncoded = old.bEncoded;
        }
        if (adding) {
            // The condition matches no row, so the query delivers just the columns that Append
            // needs for a new record.
            q.SQL.SetText(QStringLiteral(" select * from Users where 1 = 0 "));
            q.Open();
            q.Append();
        } else {
            q.Edit();
        }
        try {
            record.WriteUserToDataSet(&q, password);
            q.Post();
        } catch (...) {
            // A failure can leave the record half edited, so the edit is cancelled if still
            // pending; rethrowing then carries the original error out of the transaction.
            if (q.State() == dsInsert || q.State() == dsEdit)
                q.Cancel();
            throw;
        }
        q.Close();
    });
}

void DeleteOperator(const QString &name)
{
    TqvSqlParams params;
    params.Add(QStringLiteral("strName"), name.trimmed(), ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" delete from Users where strName = :strName "), params);
}

void DeleteUserGroupChecked(const QString &name)
{
    QvTransaction([&] {
        TqvSqlParams params;
        params.Add(QStringLiteral("UserGroup"), name.trimmed(), ftString);
        const int operators =
            g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from Users where UserGroup = :UserGroup "), params);
        // Throwing here, before DeleteUserGroup, leaves both the group and its operators as they
        // were.
        if (operators > 0)
            throw Exception(QStringLiteral("用户分组 %1 下还有 %2 个操作员，请先把他们改到其他分组，再删除该分组。")
                                .arg(name.trimmed())
                                .arg(operators));
        DeleteUserGroup(name);
    });
}
