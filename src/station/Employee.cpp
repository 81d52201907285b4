/*
 * Fills the station's one employee record from the lab database. Login runs the stored password
 * check for the lab in m_labCode, copies the returned row into the fields and then sends the
 * renewal statement; Employee_List runs a query over the lab's employees. The statements are built
 * as text by static helpers, each text value quoted through sqlTextLiteral, so they can be
 * compared without a database. Reset clears identity, names, password and department but keeps the
 * lab code, station and supervisor fields; Refresh clears only the number and full name.
 */
#include "Employee.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "db/SqlText.h"
#include "db/Values.h"

#include <limits>

namespace sd {

Employee::Employee(Database &db)
    : m_db(db)
    , m_labCode(Settings::DefaultLabCode)
{
    Employee_Reset();
}

void Employee::Employee_Reset()
{
    m_empNum = -1;
    m_isAdmin = false;
    m_firstName.clear();
    m_lastName.clear();
    m_fullName.clear();
    m_password.clear();
    m_department.clear();
}

void Employee::Employee_Refresh()
{
    m_empNum = -1;
    m_fullName.clear();
}

QString Employee::loginStatement(const QString &vPassword, const QString &labCode)
{
    // Trailing blanks are dropped before quoting, so "abc  " is checked as "abc".
    return QStringLiteral("exec lab.dbo.validate_password @source = 'Tuvak', ") + QStringLiteral("@UserPassword = ")
           + sqlTextLiteral(trimTrailingBlanks(vPassword)) + QStringLiteral(", ") + QStringLiteral("@labcode = ")
           + sqlTextLiteral(labCode);
}

QString Employee::renewStatement(const QString &vPassword, const QString &labCode, qint32 empNum)
{
    return QStringLiteral("exec lab.dbo.renew_password @UserPassword = ") + sqlTextLiteral(trimTrailingBlanks(vPassword))
           + QStringLiteral(", @labcode = ") + sqlTextLiteral(labCode) + QStringLiteral(", @emp_num = ")
           + QString::number(empNum);
}

Outcome Employee::Login(const QString &vPassword)
{
    RecordSet rs = m_db.Get_Recordset(loginStatement(vPassword, m_labCode), true);
    if (rs.failed()) {
        // Nothing was learnt about the password: not a refusal.
        m_db.reportFailure(rs.failure(), QStringLiteral("the login"));
        return Outcome::failure();
    }
    // No row means the password belongs to nobody, so the previous technician's record is cleared
    // before answering no.
    if (rs.eof()) {
        Employee_Reset();
        return Outcome::no();
    }
    // An employee number the 32-bit field (the database's integer) cannot
    // hold refuses the login and leaves the record as it was, like a row
    // without a number.
    const QVariant number = rs.value(QStringLiteral("EMP_NUM"));
    bool ok = false;
    // A missing field leaves ok false; a value like 3000000000 converts but lies above 2147483647
    // and is refused.
    const qlonglong empNum = number.isValid() ? number.toLongLong(&ok) : 0;
    if (!ok || empNum < std::numeric_limits<qint32>::min() || empNum > std::numeric_limits<qint32>::max()) {
        rs.close();
        return Outcome::no();
    }

    m_empNum = qint32(empNum);
    const QVariant isAdmin = rs.value(QStringLiteral("ISADMIN"));
    // Only a value converting to exactly 1 makes an admin; null, 0 or 2 do not.
    m_isAdmin = isAdmin.isValid() && isAdmin.toDouble() == 1.0;
    const QString first = textOf(rs.value(QStringLiteral("FIRSTNAME")));
    const QString last = textOf(rs.value(QStringLiteral("LASTNAME")));
    // The full name joins trimmed parts with one space, so " Ann " and "Lee" give "Ann Lee", while
    // the first and last name keep their raw text.
    m_fullName = trimBlanks(first) + u' ' + trimBlanks(last);
    m_firstName = first;
    m_lastName = last;
    // The password is kept as typed, trailing blanks included, unlike the text sent in the
    // statements.
    m_password = vPassword;
    m_department = trimBlanks(textOf(rs.value(QStringLiteral("Tuvak_Func"))));
    rs.close();
    // Best effort: when the file or row is busy the next login tries again.
    m_db.Get_Recordset(renewStatement(vPassword, m_labCode, m_empNum), false);
    return Outcome::yes();
}

QString Employee::employeeListStatement(const QString &labCode, const QString &whatDepartment, bool includeDismissed)
{
    const QString lab = sqlTextLiteral(labCode);
    QString sql = QStringLiteral("select * ") + QStringLiteral("from   peldram.dbo.view_employees(nolock) ")
                  + QStringLiteral("where  lab_code = ") + lab + QStringLiteral(" ");
    if (!includeDismissed)
        sql += QStringLiteral("and    dismissed = 'N'");
    // With a department the statement unions the group's members with every employee who
    // supervises one of them, so supervisors of another group appear too; without one, the whole
    // lab is listed.
    if (!whatDepartment.isEmpty()) {
        const QString department = sqlTextLiteral(whatDepartment);
        sql += QStringLiteral("and    (func_group is not null and func_group = ") + department + QStringLiteral(") ");
        sql += QStringLiteral("union ") + QStringLiteral("select * ")
               + QStringLiteral("from   peldram.dbo.view_employees(nolock)") + QStringLiteral("where  emp_num in ( ")
               + QStringLiteral("select  distinct ") + QStringLiteral("supervisor_id ")
               + QStringLiteral("from    peldram.dbo.view_employees(nolock) ")
               + QStringLiteral("where   lab_code = ") + lab + QStringLiteral(" ")
               + QStringLiteral("and     (func_group is not null and func_group = ") + department
               + QStringLiteral(") ");
        // Here the dismissed filter sits inside the subquery, so only supervisors of undismissed
        // members are picked.
        sql += includeDismissed ? QStringLiteral(")") : QStringLiteral("and    dismissed = 'N')");
    }
    // The ordering follows the union, so it sorts members and supervisors together.
    sql += QStringLiteral("Order ") + QStringLiteral("by    job_desc, ") + QStringLiteral("full_name ");
    return sql;
}

RecordSet Employee::Employee_List(const QVariant &, const QString &whatDepartment, bool includeDismissed)
{
    return m_db.Get_Recordset(employeeListStatement(m_labCode, whatDepartment, includeDismissed), true);
}

} // namespace sd
