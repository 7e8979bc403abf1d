#pragma once

// The layout of a passenger row of the main window's list. The caption (column 0) is the status text
// with the status image; sub-item i is shown in column i + 1. Key, the passenger's Uniqid, has no
// column: it is the row's data.
namespace PassengerRow {
enum SubItem : int {
    Seq = 0,      // sequence number
    Name = 1,     // name
    Card = 2,     // ID-card number
    Mark = 3,     // recording mark, "有" or "无"
    Order = 4,    // order number
    Remark = 5,   // remark
    Monitor = 6,  // monitor text of batch dialing
    Key = 7,      // Uniqid
    SubItemCount = 8
};
}
