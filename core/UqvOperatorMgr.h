#pragma once
// The operator set-up's operations on the table Users (administrators of GuanLiYuan are not kept here)
// and the user-group deletion the rights window uses. Each takes values, checks and runs one
// transaction; a refusal raises with the text to show and writes nothing.
#include "core/UqvRefusal.h"

#include <QString>

// What the operator set-up's fields hold.
struct TqvOperatorInput {
    QString Name, Dept, OperatorId, UserGroup;
    bool IsAdmin = false;
    QString Password, RePassword; // as typed
};

// The characters an operator's name may have: the records note who wrote or audited them in columns of 50
// characters (djYuan, jzYuan, CaoZuoYuan, Auditer, HandOverPerson …), fewer than the operators' own column
// holds, and a longer name would have every such record refused.
inline constexpr int kOperatorNameLength = 50;

// The field checks in their order: name (not empty, at most kOperatorNameLength characters), department, job
// number, the two passwords alike (a-z ignoring case), a group; the first failing one, at its control
// (EditOperatorName, EditDept, EditOperatorId, EditReKouLing, ComboBoxUserGroup).
TqvRefusal CheckOperatorInput(const TqvOperatorInput &input);

// Adds an operator (oldName empty) or changes the one named oldName. Raises EqvRefused for what
// CheckOperatorInput refuses, and "操作员 %s 已经存在." when
// the name is taken by another operator or an administrator (ignoring case), "工号 %s 已经存在." when
// the job number is. A change with both password fields empty keeps the stored password.
void SaveOperator(const TqvOperatorInput &input, const QString &oldName);
void DeleteOperator(const QString &name);

// Deletes the group and its rights rows in one transaction; refused while operators belong to it.
void DeleteUserGroupChecked(const QString &name);
