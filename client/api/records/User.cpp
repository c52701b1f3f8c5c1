/*
 * Maps the eleven JSON keys of an account to private members: nine strings, and 32-bit integers
 * for "coin" and "score". The text from "google_auth_id" is exposed only through IsGoogleAuth(),
 * which tests whether it is empty.
 */
#include "client/api/records/User.h"

#include "client/api/records/JsonRecordReader.h"

namespace Corvel::Scripts::Data::Entity {

std::span<const JsonField<User>> User::Fields() {
  using R = JsonRecordReader;
  static constexpr JsonField<User> fields[] = {
      R::Member<&User::id>("id"),
      R::Member<&User::name>("name"),
      R::Member<&User::shortMessage>("short_message"),
      R::Member<&User::googleAuthId>("google_auth_id"),
      R::Member<&User::mybest1>("mybest_1"),
      R::Member<&User::mybest2>("mybest_2"),
      R::Member<&User::mybest3>("mybest_3"),
      R::Member<&User::coin>("coin"),
      R::Member<&User::score>("score"),
      R::Member<&User::createdAt>("created_at"),
      R::Member<&User::updatedAt>("updated_at"),
  };
  return fields;
}

}  // namespace Corvel::Scripts::Data::Entity
