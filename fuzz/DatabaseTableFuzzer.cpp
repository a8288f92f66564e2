// The lightweight database's readers over any bytes: a table (a host-list reply) and the three requests.
#include <cstddef>
#include <cstdint>

#include "Platform/Net/LightweightDatabase.h"
#include "Platform/Net/LightweightDatabaseClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Empty input has no selector byte.
    if (size < 1)
        return 0;
    // The bit stream covers only the bytes after the selector.
    Net::BitStream stream(data + 1, size - 1);
    // The selector modulo 4 picks the reader: 0 a table, 1 an update-row request, 2 a query, 3 a
    // remove-row request. For example, 0x06 gives 2, a query.
    switch (data[0] % 4)
    {
    case 0:
    {
        Net::Table table;
        Net::LightweightDatabase::ReadTable(stream, table);
        break;
    }
    case 1:
    {
        Net::UpdateRowRequest request;
        Net::LightweightDatabaseClient::ReadUpdateRow(stream, request);
        break;
    }
    case 2:
    {
        Net::QueryRequest request;
        Net::LightweightDatabaseClient::ReadQuery(stream, request);
        break;
    }
    default:
    {
        Net::RemoveRowRequest request;
        Net::LightweightDatabaseClient::ReadRemoveRow(stream, request);
        break;
    }
    }
    return 0;
}
