/*
 * Bundles references, so forward declarations are enough and each part must outlive the struct.
 */
#pragma once

#include <QString>

class Authorizer;
class ImageStore;
class LoginThrottle;
class NoticeQueue;
class PasswordHasher;
class PushChannel;
class ServiceClock;
class ServiceDatabase;
class SessionStore;
class SmsCodes;
class UserStore;

// The parts every API handler reaches for, owned by ServiceMain.
struct ServiceContext {
    // ServiceMain fills the fields by position, so their order matters.
    ServiceDatabase &db;
    ServiceClock &clock;
    PasswordHasher &hasher;
    SessionStore &sessions;
    Authorizer &auth;
    SmsCodes &sms;
    LoginThrottle &throttle;
    UserStore &users;
    ImageStore &images;
    PushChannel &push;
    NoticeQueue &notices;
    bool dev = false;
    bool demo = false;
    // Degrees; they carry a position only while demo is true.
    double demoLat = 0;
    double demoLng = 0;
};
