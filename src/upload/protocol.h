#pragma once

// The upload protocol between the program and the controller's interface module: the bytes
// on the wire and the sizes of what is sent. The upload link and the controller simulator
// both speak it.

namespace rpx {

namespace wire {
inline constexpr int SOH = 0x01;   // start of an upload
inline constexpr int STX = 0x02;   // start of a packet
inline constexpr int ETX = 0x03;   // end of a packet
inline constexpr int ACK = 0x06;   // accepted
inline constexpr int NAK = 0x15;   // refused
inline constexpr int Probe = 0x55; // "is the interface module here?", answered with ACK
} // namespace wire

inline constexpr int kPacketCount = 17;
inline constexpr int kPacketDataSize = 32;
// STX, packet number, the data, checksum, ETX.
inline constexpr int kPacketSize = kPacketDataSize + 4;
inline constexpr int kSentImageSize = kPacketCount * kPacketDataSize; // 544

} // namespace rpx
