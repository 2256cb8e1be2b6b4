// Demo parking-fee discount requests on the property demo: requests of the
// four estates at several steps of their record paths (heads of the service
// centres, then the operations manager P021, then the general manager P001),
// one passed and one rejected, with attachments and the rate-band path
// settings. They are made by another program in real use.
#pragma once

namespace db { class Db; }

namespace signreports::parking {

void FillParkingDemo(const db::Db &db);

} // namespace signreports::parking
