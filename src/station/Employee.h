#pragma once

#include "db/Outcome.h"
#include "db/RecordSet.h"
#include "station/StationType.h"

#include <QString>

namespace sd {

class Database;

// The technician who works at the station. One instance lives in the
// station context for the whole run; each login refills it.
class Employee
{
public:
    explicit Employee(Database &db);

    QString Full_name() const { return m_fullName; }
    void setFull_name(const QString &value) { m_fullName = value; }
    qint32 Emp_Num() const { return m_empNum; }
    void setEmp_Num(qint32 value) { m_empNum = value; }
    QString Department() const { return m_department; }
    void setDepartment(const QString &value) { m_department = value; }
    // The lab the station serves (station/lab_code), which the login
    // checks the password against; set once at start, kept by every login.
    QString Lab_Code() const { return m_labCode; }
    void setLab_Code(const QString &value) { m_labCode = value; }
    qint32 Supervisor() const { return m_supervisor; }
    void setSupervisor(qint32 value) { m_supervisor = value; }
    QString FullName_Supervisor() const { return m_fullNameSupervisor; }
    void setFullName_Supervisor(const QString &value) { m_fullNameSupervisor = value; }
    QString Password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    bool isAdmin() const { return m_isAdmin; }
    void setisAdmin(bool value) { m_isAdmin = value; }
    QString First_Name() const { return m_firstName; }
    void setFirst_Name(const QString &value) { m_firstName = value; }
    QString Last_Name() const { return m_lastName; }
    void setLast_Name(const QString &value) { m_lastName = value; }
    QString Station() const { return m_station; }
    void setStation(const QString &value) { m_station = value; }
    // What the station named by Station does.
    StationType stationType() const { return StationType::ofName(m_station); }

    // Checks the password against the lab's employees; yes and the record
    // filled when it belongs to one, no for a password that does not (the
    // login screen says so). When the check itself fails the technician is
    // shown why, the answer is failed() and the record stays as it was.
    // After a login the employee's stored hash is brought up to date where
    // it needs it (renewStatement): a best-effort write that never waits for
    // another writer and whose failure nobody is shown.
    Outcome Login(const QString &vPassword);
    // The lab's employees, optionally of one functional group with their
    // supervisors, optionally with the dismissed ones.
    RecordSet Employee_List(const QVariant &Emp_Num, const QString &whatDepartment, bool includeDismissed);
    void Employee_Reset();
    void Employee_Refresh();

    // The statement texts, as sent.
    static QString loginStatement(const QString &vPassword, const QString &labCode);
    static QString renewStatement(const QString &vPassword, const QString &labCode, qint32 empNum);
    static QString employeeListStatement(const QString &labCode, const QString &whatDepartment,
                                         bool includeDismissed);

private:
    Database &m_db;
    QString m_fullName;
    qint32 m_empNum = -1;
    QString m_department;
    QString m_labCode;
    qint32 m_supervisor = 0;
    QString m_fullNameSupervisor;
    QString m_password;
    bool m_isAdmin = false;
    QString m_firstName;
    QString m_lastName;
    QString m_station;
};

} // namespace sd
