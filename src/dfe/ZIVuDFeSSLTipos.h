// TLS protocol choice of the transport. Kept here until the security facade, which owns the
// enumeration, is in place.
#pragma once

enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };
