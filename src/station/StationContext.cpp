/*
 * Wires the database's failure reports to the context's message box and builds the employee on
 * that database.
 */
#include "StationContext.h"


namespace sd {

StationContext::StationContext(ConnectionFactory factory)
    : db(std::move(factory), [this](const QString &text) { messageBox.show(text); })
    , employee(db)
{
}

void StationContext::Reset_Work_Globals()
{
    Current_Test_Group.clear();
    Active_Work_Order.clear();
}

} // namespace sd
