#pragma once

namespace qd
{

// One effect slot's state: its delay lines are sized in prepare().
class SendFx
{
public:
    void prepare (double sampleRate) { rate = sampleRate; }

    double rate = 48000.0;
};

} // namespace qd
